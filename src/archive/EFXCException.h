#pragma once

#include <stdexcept>
#include <string>
#include <vector>

// The one error of the archive container: a fixed English text chosen by the native code,
// followed by " - Native error: " and the code in five digits.
class EFXCException : public std::runtime_error
{
public:
    explicit EFXCException(int nativeError);
    // The table text is formatted first: each "%s" or "%d" takes the next argument.
    EFXCException(int nativeError, const std::vector<std::string>& args);
    // Raised by a named component: the text starts with "<name>: ".
    EFXCException(int nativeError, const std::vector<std::string>& args,
                  const std::string& componentName);

    // Index into the message table for the native code; 0 when the code is not mapped.
    int ErrorCode() const { return errorCode; }
    int NativeError() const { return nativeError; }
    // The errno of the failed write behind the error (ENOSPC for a full disk); 0 for none.
    int SystemError() const { return systemError; }
    void SetSystemError(int error) { systemError = error; }

    // The table text of a native code, unformatted ("Unknown error" for unmapped codes).
    static std::string MessageText(int nativeError);
    static int ErrorCodeFor(int nativeError);

private:
    EFXCException(std::string text, int nativeError);
    static std::string format(const std::string& text, const std::vector<std::string>& args);
    static std::string compose(int nativeError, const std::string& text);
    static std::string named(const std::string& componentName, const std::string& text);

    int errorCode;
    int nativeError;
    int systemError = 0;
};
