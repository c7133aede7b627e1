#pragma once

#include <QString>

// Project passwords are kept only as a salted PBKDF2-HMAC-SHA256 hash, in the "sysProp"
// value named by hashKey: "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>".
class ProjectPassword
{
public:
    static const QString hashKey;
    static constexpr int iterations = 100000;

    static QString Hash(const QString& password);
    // Constant-time comparison against a stored hash; false for a malformed one.
    static bool Verify(const QString& password, const QString& stored);
    // Constant-time comparison of two texts, for the legacy plain value.
    static bool EqualPlain(const QString& a, const QString& b);
};
