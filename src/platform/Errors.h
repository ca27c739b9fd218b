#pragma once

#include <cfenv>
#include <stdexcept>
#include <string>

namespace zeadc {

// An error whose message is shown to the operator as it stands (Russian texts
// of the serial link, conversion errors, file errors).
class AppError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Raised by the strict text-to-number conversions.
class ConversionError : public AppError {
  public:
    using AppError::AppError;
};

// Raised by file reads and writes; the message names the operation, the full path and the reason.
class FileError : public AppError {
  public:
    using AppError::AppError;
};

// Raised by the serial port service with one of the link's Russian messages.
class SerialError : public AppError {
  public:
    using AppError::AppError;
};

// The port exists but the user may not open it: the message says what to do about it.
class PortAccessDenied : public SerialError {
  public:
    using SerialError::SerialError;
};

// The serial line was found lost in the middle of a handler. The handler stops there without
// a box of its own: the line's one "link lost" report follows once the port is closed.
class LineLost : public SerialError {
  public:
    LineLost() : SerialError("Связь с портом потеряна") {}
};

// Raised by evaluation of arithmetic that overflows, divides by zero or is invalid.
class MathError : public AppError {
  public:
    using AppError::AppError;
};

// The floating-point flags that make a calculation's result an error.
inline constexpr int kMathFlags = FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW;

// The flags a calculation raised, as the error the operator is shown; nothing when none of
// kMathFlags is raised.
inline void throwOnMathFlags(int raised) {
    if (raised & FE_DIVBYZERO) throw MathError("Деление на ноль");
    if (raised & FE_OVERFLOW) throw MathError("Переполнение");
    if (raised & FE_INVALID) throw MathError("Недопустимая операция");
}

// The operator cancelled what the handler was doing when asked; it stops without a box.
class Cancelled : public AppError {
  public:
    Cancelled() : AppError("Отменено") {}
};

}  // namespace zeadc
