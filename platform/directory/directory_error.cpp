/*
 * Builds DirectoryError: the text goes to std::runtime_error, and the failure kind is kept beside
 * it.
 */
#include "platform/directory/directory_error.h"

namespace directory {

DirectoryError::DirectoryError(DirectoryFailure failure, const QString& text)
    : std::runtime_error(text.toStdString()), failure_(failure) {}

}  // namespace directory
