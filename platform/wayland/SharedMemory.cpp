#include "platform/wayland/SharedMemory.h"

#include <stdexcept>

#include <fcntl.h>

#include <sys/mman.h>
#include <unistd.h>

namespace wayland {

SharedMemory::SharedMemory(wl_shm* shm, std::size_t bytes) : bytes_(bytes) {
    const int fd = ::memfd_create("figurine-frames", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) throw std::runtime_error("no shared memory");
    if (::ftruncate(fd, off_t(bytes)) != 0) {
        ::close(fd);
        throw std::runtime_error("no shared memory");
    }
    ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK);  // the compositor may rely on the size staying
    data_ = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (data_ == MAP_FAILED) {
        ::close(fd);
        throw std::runtime_error("no shared memory");
    }
    pool_ = wl_shm_create_pool(shm, fd, int32_t(bytes));
    ::close(fd);  // the compositor has its own descriptor now
}

SharedMemory::~SharedMemory() {
    if (pool_) wl_shm_pool_destroy(pool_);
    if (data_ && data_ != MAP_FAILED) ::munmap(data_, bytes_);
}

wl_buffer* SharedMemory::Buffer(std::size_t offsetBytes, int width, int height) const {
    return wl_shm_pool_create_buffer(pool_, int32_t(offsetBytes), width, height, width * 4, WL_SHM_FORMAT_ARGB8888);
}

}  // namespace wayland
