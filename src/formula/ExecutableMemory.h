#pragma once

// Pages of machine code made at run time: written while they cannot be run, then made
// runnable and never writable again, and given back to the system with their owner.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace zeadc {

class ExecutableMemory {
  public:
    // The bytes in pages of their own that can be run and not written; none where the
    // system gives no such pages.
    static std::optional<ExecutableMemory> holding(std::span<const std::uint8_t> code);

    ExecutableMemory(ExecutableMemory&& other) noexcept;
    ExecutableMemory& operator=(ExecutableMemory&& other) noexcept;
    ExecutableMemory(const ExecutableMemory&) = delete;
    ExecutableMemory& operator=(const ExecutableMemory&) = delete;
    ~ExecutableMemory();

    const void* address() const { return address_; }

  private:
    ExecutableMemory(void* address, std::size_t size) : address_(address), size_(size) {}
    void release() noexcept;

    void* address_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace zeadc
