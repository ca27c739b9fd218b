/*
 * Copies machine code into freshly mapped pages, switches them from writable to runnable, and ties
 * their unmapping to one movable owner.
 */
#include "formula/ExecutableMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <utility>

namespace zeadc {

std::optional<ExecutableMemory> ExecutableMemory::holding(std::span<const std::uint8_t> code) {
    const long page = sysconf(_SC_PAGESIZE);
    if (code.empty() || page <= 0) return std::nullopt;
    const auto pageSize = static_cast<std::size_t>(page);
    // Rounds up to whole pages: with 4096-byte pages, 100 bytes take 4096 and 4097 take 8192.
    const std::size_t size = (code.size() + pageSize - 1) / pageSize * pageSize;
    void* address = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED) return std::nullopt;
    ExecutableMemory memory(address, size);  // unmapped on every way out
    std::memcpy(address, code.data(), code.size());
    // Never writable and runnable at once.
    if (mprotect(address, size, PROT_READ | PROT_EXEC) != 0) return std::nullopt;
    return memory;
}

// The source must be left null: holding() returns by moving its local, whose destructor would
// otherwise unmap the pages just handed over.
ExecutableMemory::ExecutableMemory(ExecutableMemory&& other) noexcept
    : address_(std::exchange(other.address_, nullptr)), size_(std::exchange(other.size_, 0)) {}

ExecutableMemory& ExecutableMemory::operator=(ExecutableMemory&& other) noexcept {
    if (this != &other) {
        // The pages held so far are unmapped first, or their address would be lost.
        release();
        address_ = std::exchange(other.address_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

ExecutableMemory::~ExecutableMemory() {
    release();
}

void ExecutableMemory::release() noexcept {
    if (address_) munmap(address_, size_);
    address_ = nullptr;
    size_ = 0;
}

}  // namespace zeadc
