#pragma once

#include "KV_ExportTable.h"

// Writes the table as text the way a spreadsheet in Russian opens it by a double click:
// UTF-8 with a byte order mark, ";" between the values, numbers with a decimal comma and no
// grouping, dates as DD.MM.YYYY. The titles take one line, two where they have two levels
// (the shared upper part at the first of its columns, as in the workbook); a group row is a
// line with its caption; the total row comes last. progress as for the workbook; a stopped
// or failed writing leaves no file. False, with the reason in *error (empty when stopped).
bool WriteCsv(const QString &fileName, const KvExportTable &table, const KvExportProgress &progress,
              QString *error);

// One value as the text the spreadsheet reads back as the same value.
QString CsvValueText(const QVariant &value, const KvExportColumn &column);
