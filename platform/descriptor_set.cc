#include "platform/descriptor_set.h"

#include <sys/epoll.h>

namespace morventa {

DescriptorSet::DescriptorSet() : set_(epoll_create1(EPOLL_CLOEXEC)) {}

void DescriptorSet::Add(int fd) {
  if (fd < 0 || set_.get() < 0) return;
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = fd;
  // Already a member (EEXIST): nothing to do.
  epoll_ctl(set_.get(), EPOLL_CTL_ADD, fd, &event);
}

void DescriptorSet::Remove(int fd) {
  if (fd < 0 || set_.get() < 0) return;
  // Not a member, or closed already: nothing to do.
  epoll_ctl(set_.get(), EPOLL_CTL_DEL, fd, nullptr);
}

}  // namespace morventa
