#pragma once

#include <memory>
#include <ostream>

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include "TestSupport.h"
#include "shared/TDF_Params_class.h"

// The archiver's settings in an INI file of a temporary folder, with a valid frame key.
class TSettingsFile
{
public:
    TSettingsFile();

    QString Path(const QString &name = {}) const { return fDir.filePath(name); }
    TParamsEnvironment Env() const;
    void Set(const QString &key, const QVariant &value) const;
    void Remove(const QString &key) const;
    QVariant Stored(const QString &key) const;
    std::unique_ptr<TDF_Params> Params() const { return std::make_unique<TDF_Params>(true, Env()); }

private:
    QTemporaryDir fDir;
};

// The printer's end of a pseudo-terminal (a COM pair on Windows); the archiver opens the other end
// by its name.
class TPseudoTerminal
{
public:
    TPseudoTerminal();

    QString PortName() const { return fLine.PortName(); }
    // Why no bytes can pass the line here; empty when they can.
    const QString &Failure() const { return fLine.Failure(); }
    void Write(const QByteArray &bytes) const;
    // Waits (processing events) until count bytes have come from the archiver.
    QByteArray Read(int count) const;

private:
    TestSupport::TSerialLine fLine;
};

QByteArray Bytes(std::initializer_list<int> values);

#include <QList>
#include <QMessageBox>

#include "shared/ui/Msg.h"

// Records every message box instead of showing it, answering with answer.
class TMessageLog
{
public:
    struct TEntry
    {
        TMsgKind Kind;
        QString Text;
    };

    explicit TMessageLog(QMessageBox::StandardButton answer = QMessageBox::Ok);

    QList<TEntry> Entries;

private:
    TMsg::TOverride fOverride;
};

// Readable QString values in failure messages.
void PrintTo(const QString &text, std::ostream *os);
