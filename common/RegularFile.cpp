/*
 * Opens a path read-only into a QFile only after the opened descriptor itself proves to be a
 * regular file within the size limit.
 */
#include "RegularFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hostrake {

RegularOpen OpenRegularFile(QFile& file, const QString& path, qint64 maxBytes)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // A first look spares devices the open, which for some has effects.
    if (::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return RegularOpen::NotRegular;
    // O_NONBLOCK makes opening a pipe without a writer return at once, and O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return RegularOpen::Failed;
    RegularOpen result = RegularOpen::Opened;
    // Checked again on the descriptor, so an entry swapped in after the first stat is refused.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        result = RegularOpen::NotRegular;
    else if (maxBytes >= 0 && st.st_size > maxBytes)
        result = RegularOpen::TooLarge;
    else if (::fcntl(fd, F_SETFL, O_RDONLY) != 0 ||
             !file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered,
                        QFileDevice::AutoCloseHandle))
        result = RegularOpen::Failed;
    // Only an Opened result hands the descriptor to the QFile, which then closes it itself.
    if (result != RegularOpen::Opened)
        ::close(fd);
    return result;
}

} // namespace hostrake
