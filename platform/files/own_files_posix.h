// Places the program keeps files in on a POSIX host: a private directory of
// the user's own, and the test of a directory that may hold a file that the
// program runs. The trash is platform/files/trash_posix.h.
#pragma once

#include <optional>
#include <string>

#include "platform/files/file_system.h"

namespace sonapick {

// $XDG_RUNTIME_DIR/sonapick when XDG_RUNTIME_DIR names a directory of this
// user's, else sonapick-UID in $TMPDIR or /tmp; created with mode 0700 and
// used only when it is a real directory (not a link), owned by this user and
// closed to everyone else.
std::optional<std::string> PrivateDirectory();

// Whether host_dir, with its links resolved, is a directory owned by this
// user that no one else may write into (group and other write bits clear,
// or the sticky bit set) and is no system directory: the root itself, or
// /usr, /bin, /sbin, /lib*, /etc, /boot, /opt, /srv, /var, /run, /dev,
// /proc, /sys or anything below them.
bool IsUsersOwnDirectory(const std::string& host_dir);

// Makes host_dir and the missing directories above it, each with mode 0700;
// true when host_dir is a directory afterwards.
bool MakeDirectories(const std::string& host_dir);

}  // namespace sonapick
