/*
 * Formats a price with a configurable printf-style pattern and reads the number of decimals from
 * such a pattern. Both functions first split the pattern into leading text, one floating-point
 * conversion and trailing text. A pattern that fails the split falls back to a fixed format or to
 * -1.
 */
#include "terminal/charts/control/priceformat.h"

namespace {

// Splits fmt around its one number conversion; false unless it has exactly one that passes.
bool ParseFormat(const QString &fmt, QString &prefix, QString &spec, QString &suffix)
{
    int conversions = 0;
    QString *out = &prefix;
    for (qsizetype i = 0; i < fmt.size(); ++i) {
        const QChar c = fmt[i];
        if (c != u'%') {
            out->append(c);
            continue;
        }
        // Prefix and suffix never pass through asprintf, so the doubled sign is reduced here:
        // "%.2f%%" with 3.5 gives "3.50%".
        if (i + 1 < fmt.size() && fmt[i + 1] == u'%') {
            out->append(u'%');
            ++i;
            continue;
        }
        if (++conversions > 1)
            return false;
        spec = QStringLiteral("%");
        ++i;
        while (i < fmt.size() && QStringLiteral("-+ 0#").contains(fmt[i]))
            spec.append(fmt[i++]);
        int digits = 0;
        while (i < fmt.size() && fmt[i].isDigit() && fmt[i].unicode() < 128) {
            spec.append(fmt[i++]);
            if (++digits > 2)
                return false;
        }
        if (i < fmt.size() && fmt[i] == u'.') {
            spec.append(fmt[i++]);
            digits = 0;
            while (i < fmt.size() && fmt[i].isDigit() && fmt[i].unicode() < 128) {
                spec.append(fmt[i++]);
                if (++digits > 2)
                    return false;
            }
        }
        // The single argument is a double, so only floating-point conversions are accepted; "%d",
        // "%*f" and "%lf" all fail here.
        if (i >= fmt.size() || !QStringLiteral("feEgG").contains(fmt[i]))
            return false;
        spec.append(fmt[i]);
        out = &suffix;
    }
    return conversions == 1;
}

} // namespace

QString FormatPrice(const QString &format, double value)
{
    QString prefix;
    QString spec;
    QString suffix;
    if (!ParseFormat(format, prefix, spec, suffix))
        return QString::asprintf("%7.2f", value);
    return prefix + QString::asprintf(spec.toLatin1().constData(), value) + suffix;
}

int PriceFormatDecimals(const QString &format)
{
    QString prefix;
    QString spec;
    QString suffix;
    if (!ParseFormat(format, prefix, spec, suffix) || !spec.endsWith(u'f'))
        return -1;
    const qsizetype dot = spec.indexOf(u'.');
    if (dot < 0)
        return -1;
    bool ok = false;
    // For "%7.2f" this takes the "2" between the dot and the f. "%.f" leaves nothing to convert
    // and gives -1.
    const int decimals = spec.mid(dot + 1, spec.size() - dot - 2).toInt(&ok);
    return ok ? decimals : -1;
}
