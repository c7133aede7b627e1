#pragma once

#include <QByteArray>
#include <QObject>

// A small string cipher: a text of n bytes enciphers to 2 + 2n hexadecimal digits, a
// random start value followed by one pair per byte, each chained to the previous one and
// mixed with the key's bytes in turn.
class TVaskEncryption : public QObject
{
    Q_OBJECT

public:
    enum TActionType { atEncryption = 0, atDecryption = 1 };

    explicit TVaskEncryption(QObject* owner = nullptr);

    QByteArray Input() const { return input; }
    QByteArray Output() const { return output; }
    QByteArray Key() const { return key; }
    TActionType Action() const { return action; }
    void SetInputString(const QByteArray& value);
    void SetKeyString(const QByteArray& value);
    void SetOutputString(const QByteArray& value);
    void SetAction(TActionType value) { action = value; }

    // Output = the enciphered or deciphered Input; empty for an empty Input. Throws
    // std::invalid_argument for a text to decipher that is not pairs of hexadecimal digits.
    void Execute();
    // Works modulo 255 as the stored values expect: it carries the bytes 1 to 254 (text).
    static QByteArray EncryptionEngine(const QByteArray& source, const QByteArray& keyText,
                                       bool encipher);

private:
    QByteArray input;
    QByteArray output;
    QByteArray key;
    TActionType action = atEncryption;
};
