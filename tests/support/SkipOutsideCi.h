#pragma once

// Where the machine cannot make a row's conditions (a tool missing, tracing refused, a limit
// too low), the row is skipped; under CI (CI=true) it fails with the reason instead, so that the
// rows that prove what they make are never hidden there.

#include <QString>
#include <QTest>

#define SKIP_OUTSIDE_CI(why)                                                                                           \
    do {                                                                                                               \
        const QString skipped = (why);                                                                                 \
        if (qEnvironmentVariable("CI") == QLatin1String("true"))                                                       \
            QFAIL(qPrintable(skipped));                                                                                \
        QSKIP(qPrintable(skipped));                                                                                    \
    } while (false)
