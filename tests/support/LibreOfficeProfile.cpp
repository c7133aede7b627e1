#include "support/LibreOfficeProfile.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// More profiles of a kind than tests side by side need: when all are held, a test waits.
constexpr int poolSize = 16;

// In every profile. LibreOffice takes a profile last used by an older version for one to
// upgrade and then runs its graphics self-test at start, seconds of CPU every time, since a
// headless run never records its own version; no version is newer than this one.
const char lastVersion[] =
    R"(<item oor:path="/org.openoffice.Setup/Product"><prop oor:name="ooSetupLastVersion" )"
    R"(oor:op="fuse"><value>99.9</value></prop></item>)";

const char keptMarker[] = "/kept";

} // namespace

LibreOfficeProfile::LibreOfficeProfile(const QString& kind, const QString& settings)
    : pool(QStringLiteral(TOLVANE_TEST_CACHE "/libreoffice/") + kind)
{
    QDir().mkpath(pool);
    for (int slot = 0; slot < poolSize && lock < 0; ++slot)
        take(slot, false);
    if (lock < 0)
        take(int(::getpid() % poolSize), true);
    if (lock >= 0)
        prepare(settings);
}

LibreOfficeProfile::~LibreOfficeProfile()
{
    if (lock >= 0)
        ::close(lock);
}

QString LibreOfficeProfile::argument() const
{
    return QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(path).toString();
}

void LibreOfficeProfile::keep() const
{
    QFile marker(path + QLatin1String(keptMarker));
    marker.open(QIODevice::WriteOnly);
}

// The lock is the kernel's, so it goes with the process that held it, however that ends.
bool LibreOfficeProfile::take(int slot, bool wait)
{
    const QString name = pool + QStringLiteral("/%1").arg(slot);
    const int fd = ::open(QFile::encodeName(name + QStringLiteral(".lock")).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    int locked;
    do
        locked = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        ::close(fd);
        return false;
    }
    lock = fd;
    path = name;
    return true;
}

// A profile is kept only from one good run to the next: one whose last run failed or was
// killed (its marker taken away at the start) is made anew.
void LibreOfficeProfile::prepare(const QString& settings) const
{
    if (QFile::remove(path + QLatin1String(keptMarker)))
        return;
    QDir(path).removeRecursively();
    QDir().mkpath(path + QStringLiteral("/user"));
    QFile file(path + QStringLiteral("/user/registrymodifications.xcu"));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry"
 xmlns:xs="http://www.w3.org/2001/XMLSchema"
 xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
)");
    file.write(lastVersion);
    file.write("\n");
    file.write(settings.toUtf8());
    file.write("</oor:items>\n");
}
