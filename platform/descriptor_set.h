// Several descriptors behind one, for a wait that can watch only one (the
// front ends' WatchDescriptor): the set's own descriptor is readable while
// any member is. A member that is closed leaves the set by itself.
#pragma once

#include "base/file_descriptor.h"

namespace morventa {

class DescriptorSet {
 public:
  DescriptorSet();
  DescriptorSet(const DescriptorSet&) = delete;
  DescriptorSet& operator=(const DescriptorSet&) = delete;

  // -1 when the set could not be made.
  int descriptor() const { return set_.get(); }
  // Adding a member twice is harmless; so is adding again a number that was
  // closed and now names another file, which is the point of doing so.
  void Add(int fd);
  void Remove(int fd);

 private:
  FileDescriptor set_;
};

}  // namespace morventa
