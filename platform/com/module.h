#pragma once
// The lock count of a library that serves objects: its live objects and the server locks
// its users hold. The library may be unloaded only while the count is 0.
#include <atomic>

namespace com {

class Module {
public:
    long Lock() { return ++locks_; }
    long Unlock() { return --locks_; }
    long LockCount() const { return locks_; }

private:
    std::atomic<long> locks_{0};
};

// Counts an object as live in its module for the object's lifetime.
class ModuleLock {
public:
    explicit ModuleLock(Module &m) : m_(m) { m_.Lock(); }
    ~ModuleLock() { m_.Unlock(); }
    ModuleLock(const ModuleLock &) = delete;
    ModuleLock &operator=(const ModuleLock &) = delete;

private:
    Module &m_;
};

} // namespace com
