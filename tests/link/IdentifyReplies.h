#pragma once

#include "ScriptedPeer.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

using Replies = QList<ScriptedPeer::Reply>;

// A Tarsel-X's identification data and reply frame, and a Tarsel's reply frame (serial 12345).
extern const QByteArray TarselXInfo;
extern const QByteArray TarselXReply;
extern const QByteArray TarselReply;

// Answers every identification request with the same replies, and nothing else.
ScriptedPeer::Script identifyingWith(const Replies &replies);
