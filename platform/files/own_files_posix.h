// Places the program keeps files in on a POSIX host: the user's trash, a
// private directory of the user's own, and the test of a directory that may
// hold a file the program runs.
#pragma once

#include <optional>
#include <string>

#include "platform/files/file_system.h"

namespace sonapick {

// Moves the file at host_path (a link is moved as the link) into trash_dir,
// a trash directory of the freedesktop.org layout: trash_dir/files/NAME and
// trash_dir/info/NAME.trashinfo with the original absolute path and the
// time of deletion. NAME is the file's own name, or that name with ".2",
// ".3", ... when the trash already holds one. The directories are created
// (mode 0700) when missing. Nothing is moved across file systems.
TrashResult MoveToTrash(const std::string& host_path, const std::string& trash_dir);

// The .trashinfo text for a file: "Path" percent-encoded as the layout asks
// (every byte but unreserved characters and "/"), DeletionDate as local
// time YYYY-MM-DDThh:mm:ss.
std::string TrashInfoText(const std::string& absolute_path, const std::string& deletion_date);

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

}  // namespace sonapick
