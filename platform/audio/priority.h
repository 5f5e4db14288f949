#pragma once
// Raising the calling thread's scheduling priority so that capture keeps up; refusals (no
// privilege) are ignored.
namespace audio {

void RaiseThreadPriority();

} // namespace audio
