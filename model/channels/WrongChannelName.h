#pragma once

#include <exception>

// Thrown by value when a channel name is not in the table.
class WrongChannelName : public std::exception
{
};
