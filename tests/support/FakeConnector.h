#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A program folder with a connector beside it (ORBEK/NUVRALINK.EXE) that prints the given
// bytes, installed as the program's folder while the object lives.
class FakeConnector
{
public:
    FakeConnector();
    ~FakeConnector();

    void set_output(const QByteArray& bytes);
    // Replaces the connector by a shell script with this body (after "#!/bin/sh").
    void set_script(const QByteArray& body);
    QString connector_path() const;
    QString connector_folder() const;
    void remove_connector();
    QString program_folder() const;
    // The arguments the connector received on its last run.
    QString last_arguments() const;

private:
    QTemporaryDir m_dir;
};

} // namespace testsupport
