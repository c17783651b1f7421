#pragma once

#include "KV_db.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

// The connection of the administrator's programs (korvel-db upgrade, check), which sign in
// as the schema owner: [-h HOST] [-p PORT] [-d DATABASE] [--password-file FILE]. HOST, PORT
// and DATABASE default to PGHOST, PGPORT and PGDATABASE, the database to korvel; the
// password comes from FILE (its first line) or PGPASSWORD, never from the command line.
struct OwnerCommandLine
{
    ConnectionParams params;
    QString password;
    QStringList rest; // the arguments that are not the connection's, in order
    bool missingValue = false; // an option without its value: the usage is due
};

// Parses arguments (without the program's name). False with the reason in *error when an
// option lacks its value, the password file cannot be read or no password is given.
bool ParseOwnerCommandLine(const QStringList &arguments, OwnerCommandLine *out, QString *error);

// The administrator's programs write to standard output and error through these.
QTextStream &OwnerOut();
QTextStream &OwnerErr();

// The usage of PROGRAM (the connection's options, then its own) on standard error; returns
// 2, the exit status of bad arguments.
int OwnerUsage(const char *program, const char *ownOptions = "");
