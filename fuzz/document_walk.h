#pragma once
// Reads every element of an HTML snapshot and of its frames the way the web-page provider
// and the scripts do, checking that the numbering of elements and subtrees holds together.
#include "platform/html/document.h"

namespace fuzz {

void WalkDocument(const html::Document &doc, int depth = 0);

} // namespace fuzz
