#pragma once

#include "KV_Decimal.h"

#include <QString>

// Money in words as a bookkeeper writes it under the total of a printed document: the
// roubles in Russian words with the word "рубль" in its form, then the kopecks as two
// digits with the word "копейка" in its form:
//
//     1234567.89  "Один миллион двести тридцать четыре тысячи пятьсот шестьдесят семь
//                  рублей 89 копеек"
//     21          "Двадцать один рубль 00 копеек"
//     0.05        "Ноль рублей 05 копеек"
//
// The amount is rounded half away from zero to kopecks first; a negative amount starts
// with "Минус". An invalid amount gives the empty text.
QString RoublesInWords(const KvDecimal &amount);

// The form of a counted word after a whole number: one ("рубль") after 1, 21, 31 ...,
// two ("рубля") after 2 to 4, 22 to 24 ..., five ("рублей") otherwise (11 to 14 included).
QString CountedForm(qint64 number, const QString &one, const QString &two, const QString &five);
