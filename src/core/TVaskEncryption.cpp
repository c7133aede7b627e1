/*
 * Holds the input, key, output and direction for Execute, which runs EncryptionEngine; hexPair
 * reads the two-digit values when deciphering.
 */
#include "core/TVaskEncryption.h"

#include "core/RandomSource.h"

#include <stdexcept>

namespace {

// Used when a caller leaves the key empty.
constexpr char defaultKey[] = "VaskEncryption";

int hexPair(const QByteArray& text, qsizetype at)
{
    bool ok = false;
    const int value = text.mid(at, 2).toInt(&ok, 16);
    // The size check also catches a pair cut short at the end of the text.
    if (!ok || text.mid(at, 2).size() != 2)
        throw std::invalid_argument("'" + text.mid(at, 2).toStdString() +
                                    "' is not a valid hexadecimal value");
    return value;
}

} // namespace

TVaskEncryption::TVaskEncryption(QObject* owner) : QObject(owner) {}

void TVaskEncryption::SetInputString(const QByteArray& value)
{
    if (value != input)
        input = value;
}

void TVaskEncryption::SetKeyString(const QByteArray& value)
{
    if (value != key)
        key = value;
}

void TVaskEncryption::SetOutputString(const QByteArray& value)
{
    if (value != output)
        output = value;
}

void TVaskEncryption::Execute()
{
    if (input.isEmpty()) {
        output.clear();
        return;
    }
    output = EncryptionEngine(input, key, action == atEncryption);
}

QByteArray TVaskEncryption::EncryptionEngine(const QByteArray& source, const QByteArray& keyText,
                                             bool encipher)
{
    // The key bytes are used in turn and wrap round, one per text byte.
    const QByteArray k = keyText.isEmpty() ? QByteArray(defaultKey) : keyText;
    qsizetype i = 0;
    const auto nextKey = [&]() {
        const auto byte = static_cast<unsigned char>(k[i]);
        i = (i + 1) % k.size();
        return int(byte);
    };
    QByteArray result;
    if (encipher) {
        int s = int(RandomSource::bounded(0, 256));
        result += QByteArray::number(s, 16).rightJustified(2, '0').toUpper();
        for (const char c : source) {
            // Example: a start value s = 16 and 'A' (65) give (16 + 65) % 255 = 81, mixed with the
            // key byte. Deciphering removes the key byte and recovers 81 - 16 = 65.
            s = ((s + static_cast<unsigned char>(c)) % 255) ^ nextKey();
            result += QByteArray::number(s, 16).rightJustified(2, '0').toUpper();
        }
        return result;
    }
    int s = hexPair(source, 0);
    qsizetype at = 2;
    do {
        const int c = hexPair(source, at);
        const int d = c ^ nextKey();
        // When the sum wrapped, 255 is added back: s = 200 and 'd' (100) encipher from 300 % 255 =
        // 45, and 45 - 200 + 255 = 100.
        result += char(s < d ? d - s : d - s + 255);
        s = c;
        at += 2;
    } while (at < source.size());
    return result;
}
