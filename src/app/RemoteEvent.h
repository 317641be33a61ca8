#pragma once
// An external event fired from outside (an OSC "ext" command, a MIDI Show Control GO): the
// contact input's event entry is triggered as a closing contact would, and request 20 makes
// the main thread perform it. With another request pending, the engine cycle's contact scan
// posts it as soon as the mailbox is free.
#include "engine/ContactScan.h"
#include "engine/Engine.h"
#include "engine/Requests.h"
#include "showdata/ShowData.h"

namespace qzt {

// `input` counts from 1; the caller has checked it against the inputs in use.
inline void TriggerExternalEvent(Engine& engine, ShowData& data, EngineMailbox& mailbox, int input) {
  engine.WithLock([&](Composition&) {
    data.Events.Entries[input - 1 + kEventInputOffset].State = kEventTriggered;
    TryPostRequest(mailbox, RequestContactEvent);
  });
}

}  // namespace qzt
