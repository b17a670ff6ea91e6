#pragma once

#include <exception>

// Thrown by a transaction's run to abandon its work; the invoker's worker catches it and goes on.
class CancelledException : public std::exception
{
public:
    const char *what() const noexcept override { return "transaction cancelled"; }
};
