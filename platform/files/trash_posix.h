// Del's trash on a POSIX host, laid out as the freedesktop.org desktops
// keep their trash, so that a file manager can list a thrown-away file and
// put it back.
//
// A trash directory holds files/NAME, the file itself, and
// info/NAME.trashinfo, its record:
//
//   [Trash Info]
//   Path=/home/me/mods/Space%20Debris.mod
//   DeletionDate=2027-01-01T15:30:00
//
// Path is the file's original absolute path, percent-encoded (every byte
// but unreserved characters and "/"); DeletionDate is local time. NAME is
// the file's own name, or that name with ".2", ".3", ... where the trash
// already holds one; a name too long to take ".trashinfo" is shortened.
//
// The places, in order: the user's home trash ($XDG_DATA_HOME/Trash), when
// it lies on the file's own mount; then the trashes at the top of the file's
// mount: $topdir/.Trash/$uid, when $topdir/.Trash is a sticky directory and
// no link, then $topdir/.Trash-$uid (made with mode 0700 when missing, and
// used only when it is this user's directory and no link). A file that no
// place takes stays where it was: nothing here ever deletes a file.
#pragma once

#include <string>

#include "platform/files/file_system.h"

namespace sonapick {

// Moves the file at host_path (a link is moved as the link) into the first
// trash that takes it: home_trash (empty: none), then the trashes at the
// top of its mount. A place on another mount is passed over before anything
// is made there; directories made for a move that then fails are taken away
// again.
TrashResult ThrowAway(const std::string& host_path, const std::string& home_trash);

// The .trashinfo text for a file.
std::string TrashInfoText(const std::string& absolute_path, const std::string& deletion_date);

// The name a file takes in a trash: name, or name.N for the Nth try (N from
// 2), fitted into max_bytes by shortening the name before its extension,
// never inside a UTF-8 character.
std::string TrashName(const std::string& name, int attempt, size_t max_bytes);

}  // namespace sonapick
