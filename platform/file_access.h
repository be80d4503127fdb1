#pragma once

// What a file's owner and permission bits allow, read the way the program judges them.
//
// The bits are read for the class the current user falls into (owner, group, others). The
// super-user is judged like anyone else: a file or folder someone marked read-only is treated
// as read-only even for root, so that a terminal run as root does not quietly write where an
// administrator meant it not to.

#include <QString>

namespace platform {

struct FileAccess
{
    bool exists = false;
    bool is_dir = false;
    bool owned_by_user = false; // the current (effective) user owns it
    bool owned_by_root = false;
    bool user_may_write = false; // by the bits of the user's class
    bool others_may_read = false; // group or others
    bool others_may_write = false; // group or others
    qint64 size = 0;
    int error = 0; // the system's reason when it could not be looked at (ENOENT: it is not there)
};

// Follows symbolic links.
FileAccess file_access(const QString& path);

} // namespace platform
