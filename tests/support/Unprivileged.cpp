/*
 * While it lives, switches the effective user to nobody (uid 65534) when the test runs as root,
 * after handing that user the given paths. Destruction switches back to root.
 */
#include "support/Unprivileged.h"

#include <QFile>
#include <QTest>

#include <unistd.h>

AsUnprivileged::AsUnprivileged(const QStringList& owned)
{
    if (::geteuid() != 0)
        return;
    constexpr uid_t kNobody = 65534;
    for (const QString& path : owned)
        QCOMPARE(::chown(QFile::encodeName(path).constData(), kNobody, kNobody), 0);
    QCOMPARE(::seteuid(kNobody), 0);
    switched_ = true;
}

AsUnprivileged::~AsUnprivileged()
{
    // Only a switch this object made is undone; a run by another user is left as it was.
    if (switched_)
        QCOMPARE(::seteuid(0), 0);
}
