// Deliveries over the lists of the listener holders. A walk takes the
// holder's list as it is when the delivery starts and passes over every
// entry that is removed while it runs (the entry may be deleted with it),
// so no delivery ever calls a listener that left its list.
#pragma once

#include <functional>
#include <vector>

#include "core/listenerholders.h"
#include "qel2/list.h"

class GameApp;

namespace listenerwalk {

// The bookkeeping of one open walk; the holders mark removals in it.
struct Walk {
  const void* holder = nullptr;
  std::vector<void*> entries;
};
void open(Walk* walk);
void close(Walk* walk);
// Called by the holders: an entry taken out, a holder going away.
void forget(const void* holder, void* entry);
void forgetHolder(const void* holder);

// Offers a delivery to the entries in order until the call answers true
// (the result is then true); entries removed meanwhile are passed over.
template <class T, class Call>
bool offerInOrder(const void* holder, const Qel::List<T*>& list, Call call) {
  Walk walk;
  walk.holder = holder;
  walk.entries.reserve(static_cast<size_t>(list.size()));
  for (const Qel::ListNode<T*>* n = list.getHeadNode(); n; n = n->next) walk.entries.push_back(n->value);
  open(&walk);
  struct Closer {
    Walk* walk;
    ~Closer() { close(walk); }
  } closer{&walk};
  for (size_t i = 0; i < walk.entries.size(); ++i)
    if (void* entry = walk.entries[i])
      if (call(static_cast<T*>(entry))) return true;
  return false;
}

}  // namespace listenerwalk

template <class Call>
bool offerToInputHandlers(InputHandlerHolder& holder, Call call) {
  return listenerwalk::offerInOrder<IInputHandler>(&holder, holder.getInputHandlers(), call);
}

template <class Call>
bool offerToUpdateTargets(UpdateTargetHolder& holder, Call call) {
  return listenerwalk::offerInOrder<IUpdateTarget>(&holder, holder.getUpdateTargets(), call);
}

template <class Call>
bool offerToGlobalListeners(GlobalEventListenerHolder& holder, Call call) {
  return listenerwalk::offerInOrder<IGlobalEventListener>(&holder, holder.getGlobalEventListeners(), call);
}

// The application's broadcast list in order (its global listeners, then
// for each mode from the top its listeners and the mode) until the call
// answers true. Listeners and modes that leave meanwhile are not called.
void broadcastInOrder(GameApp& app, const std::function<bool(IGlobalEventListener*)>& call);
