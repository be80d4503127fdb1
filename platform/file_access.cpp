/*
 * Fills a FileAccess from one stat() call on the path, following links; when stat fails, every
 * flag stays false and only error is set. Write permission is read from the single class the
 * effective user falls into: owner first, then any of its groups, then others.
 */
#include "platform/file_access.h"

#include <QFile>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

bool in_group(gid_t gid)
{
    if (getegid() == gid)
        return true;
    const int n = getgroups(0, nullptr);
    if (n <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(n));
    const int got = getgroups(n, groups.data());
    for (int i = 0; i < got; ++i)
        if (groups[size_t(i)] == gid)
            return true;
    return false;
}

} // namespace

FileAccess file_access(const QString& path)
{
    FileAccess out;
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        out.error = errno;
        return out;
    }
    out.exists = true;
    out.is_dir = S_ISDIR(st.st_mode);
    out.size = qint64(st.st_size);
    out.owned_by_user = st.st_uid == geteuid();
    out.owned_by_root = st.st_uid == 0;
    // The owner's bits decide even when group or others would allow more, so a file with mode 0070
    // owned by the user reads as not writable.
    if (out.owned_by_user)
        out.user_may_write = (st.st_mode & S_IWUSR) != 0;
    else if (in_group(st.st_gid))
        out.user_may_write = (st.st_mode & S_IWGRP) != 0;
    else
        out.user_may_write = (st.st_mode & S_IWOTH) != 0;
    out.others_may_read = (st.st_mode & (S_IRGRP | S_IROTH)) != 0;
    out.others_may_write = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return out;
}

} // namespace platform
