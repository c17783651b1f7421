#pragma once

#include <QString>
#include <QStringList>

// korvel print: a document or a stock report to a PDF file from the command line, without a
// display, as the preview would print it.
//
//   korvel print --connection NAME --user NAME --doc KIND --id N --output FILE.pdf
//   korvel print --connection NAME --user NAME --report balance|stockbook --month YYYY-MM
//                --output FILE.pdf
//
// KIND is storeorder, invoice, application, monthact, summaryact or protocol. NAME of the
// connection is a database the sign-in offers (a .udl file of the connections folders, or of
// the folder --connections DIR instead). The password comes from KORVEL_PASSWORD or is asked on the terminal
// without echo, never from the command line. The document is printed by its own window's
// print preparation (the window is made, never shown).

// What the command line asks for.
struct PrintRequest
{
    QString connection;
    QString user;
    QString connections; // the folder of connection files; empty: the program's
    QString doc;
    qint64 id = 0;
    QString report;
    QString month; // YYYY-MM
    QString output;
};

// The arguments after "print"; false with the reason in *error (in Russian, one line).
bool ParsePrintArguments(const QStringList &arguments, PrintRequest *request, QString *error);

// Keeps Qt's own notes (no runtime folder, what the offscreen platform lacks) off standard
// error, which carries the command's one line; its critical messages still go there. Called
// before the application object is made.
void QuietQtNotes();

// Runs the command (the application object made, with the offscreen platform): 0 when the
// PDF was written; otherwise one line on standard error and 1 (2 for bad arguments).
int RunPrintCommand(const QStringList &arguments);

// The lines "korvel --help" prints.
QString ProgramUsage();
