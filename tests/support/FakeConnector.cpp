/*
 * Builds, in a temporary folder, a program folder "app" beside an "ORBEK" folder whose
 * NUVRALINK.EXE is a shell script that writes its arguments to args.txt and prints out.bin. The
 * constructor installs "app" as the program's folder through mod_Coletor and the destructor clears
 * it, so tests see the connector only while the object lives.
 */
#include "tests/support/FakeConnector.h"

#include "core/mod_Coletor.h"

#include <QDir>
#include <QFile>

namespace testsupport {

FakeConnector::FakeConnector()
{
    QDir(m_dir.path()).mkpath(QStringLiteral("app"));
    QDir(m_dir.path()).mkpath(QStringLiteral("ORBEK"));
    // The script writes "$*" (arguments joined by single spaces) with no trailing newline, so
    // last_arguments returns exactly what it was given.
    QFile script(m_dir.filePath(QStringLiteral("ORBEK/NUVRALINK.EXE")));
    script.open(QIODevice::WriteOnly);
    script.write("#!/bin/sh\n"
                 "here=\"$(dirname \"$0\")\"\n"
                 "printf '%s' \"$*\" > \"$here/args.txt\"\n"
                 "cat \"$here/out.bin\"\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The terminal calls a connector only from a folder that is its user's alone.
    QFile::setPermissions(connector_folder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // An empty out.bin from the start lets a run before any set_output print nothing rather than
    // make cat fail on a missing file.
    set_output({});
    mod_Coletor::Definir_Pasta_Programa(program_folder());
}

FakeConnector::~FakeConnector()
{
    // Runs before m_dir is destroyed, so the program never keeps a folder that is already gone.
    mod_Coletor::Definir_Pasta_Programa({});
}

void FakeConnector::set_output(const QByteArray& bytes)
{
    QFile out(m_dir.filePath(QStringLiteral("ORBEK/out.bin")));
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    out.write(bytes);
}

void FakeConnector::set_script(const QByteArray& body)
{
    QFile script(connector_path());
    script.open(QIODevice::WriteOnly | QIODevice::Truncate);
    script.write("#!/bin/sh\n" + body + "\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QString FakeConnector::connector_path() const
{
    return m_dir.filePath(QStringLiteral("ORBEK/NUVRALINK.EXE"));
}

QString FakeConnector::connector_folder() const
{
    return m_dir.filePath(QStringLiteral("ORBEK"));
}

void FakeConnector::remove_connector()
{
    QFile::remove(m_dir.filePath(QStringLiteral("ORBEK/NUVRALINK.EXE")));
}

QString FakeConnector::program_folder() const
{
    return m_dir.filePath(QStringLiteral("app"));
}

QString FakeConnector::last_arguments() const
{
    QFile f(m_dir.filePath(QStringLiteral("ORBEK/args.txt")));
    // No args.txt means the connector has not run yet: the result is then empty.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace testsupport
