/*
 * Holds canned identification frames and a script that returns them for CmdIdentify and an empty
 * list for other commands.
 */
#include "IdentifyReplies.h"

#include "Commands.h"

const QByteArray TarselXInfo = QByteArray::fromHex("00000000001005000100");
const QByteArray TarselXReply = ScriptedPeer::frame(CmdIdentify, TarselXInfo);
// 39 30, low byte first, is 0x3039 = 12345.
const QByteArray TarselReply = ScriptedPeer::frame(CmdIdentify, QByteArray::fromHex("3930"));

ScriptedPeer::Script identifyingWith(const Replies &replies)
{
    return [replies](const QByteArray &request) {
        return quint8(request.at(2)) == CmdIdentify ? replies : Replies {};
    };
}
