#pragma once
#include <cstddef>
#include <cstdint>

#include <wayland-client.h>

namespace wayland {

// A block of shared memory handed to the compositor as one pool; buffers are slices of it.
// The mapping stays until the pool goes away, so the program writes each buffer in place.
class SharedMemory {
public:
    // Throws std::runtime_error when the memory cannot be had.
    SharedMemory(wl_shm* shm, std::size_t bytes);
    ~SharedMemory();
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    std::uint32_t* Pixels(std::size_t offsetBytes) const {
        return reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(data_) + offsetBytes);
    }
    // A premultiplied ARGB buffer of width x height at the offset, rows packed.
    wl_buffer* Buffer(std::size_t offsetBytes, int width, int height) const;
    std::size_t Bytes() const { return bytes_; }

private:
    wl_shm_pool* pool_ = nullptr;
    void* data_ = nullptr;
    std::size_t bytes_ = 0;
};

}  // namespace wayland
