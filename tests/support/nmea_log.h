#pragma once

// A small NMEA log (RMC sentences) written to a temporary file, for the location service's
// simulation mode: the fixes given, a fifth of a second apart, so a replay takes little time.

#include <QDate>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTime>
#include <cmath>
#include <utility>

namespace kv::test {

inline QByteArray nmeaSentence(const QByteArray &body)
{
    char sum = 0;
    for (char c : body)
        sum ^= c;
    return '$' + body + '*' + QByteArray::number(uchar(sum), 16).toUpper().rightJustified(2, '0')
        + "\r\n";
}

inline QByteArray nmeaAngle(double degrees, int degreeDigits)
{
    const double a = std::abs(degrees);
    const int whole = int(a);
    const double minutes = (a - whole) * 60.0;
    return QByteArray::number(whole).rightJustified(degreeDigits, '0')
        + QByteArray::number(minutes, 'f', 6).rightJustified(9, '0');
}

inline QByteArray nmeaRmc(QTime time, double latitude, double longitude)
{
    QByteArray body = "GPRMC,";
    body += time.toString(QStringLiteral("HHmmss.zzz")).left(9).toLatin1() + ",A,";
    body += nmeaAngle(latitude, 2) + (latitude < 0 ? ",S," : ",N,");
    body += nmeaAngle(longitude, 3) + (longitude < 0 ? ",W," : ",E,");
    body += "0.0,0.0," + QDate(2026, 5, 3).toString(QStringLiteral("ddMMyy")).toLatin1() + ",,,A";
    return nmeaSentence(body);
}

// Writes the fixes as a log in `dir` and returns its path.
inline QString writeNmeaLog(const QTemporaryDir &dir, const QList<std::pair<double, double>> &fixes,
                            const QString &name = QStringLiteral("track.nmea"))
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QTime time(9, 0, 0);
    for (const auto &[latitude, longitude] : fixes) {
        file.write(nmeaRmc(time, latitude, longitude));
        time = time.addMSecs(200);
    }
    return path;
}

} // namespace kv::test
