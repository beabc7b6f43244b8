#pragma once

#include "TGR32_HistoryNoteMode.h"

#include <functional>
#include <type_traits>

class TGR32_HistoryNote;
class TGR32_HistoryObject;

// A handler of history steps, called once for every target of a step it was registered with. It finds the keys of
// its own object in the note and restores them (undo, redo), or releases what the step owned (destroy, apply,
// about). A handler that destroys the target must set ATarget to null; the step then forgets that target.
using TGR32_HistoryHandler =
    std::function<void(TGR32_HistoryNote& ANote, TGR32_HistoryObject*& ATarget, TGR32_HistoryNoteMode AMode)>;

// A handler together with the identity a step needs to manage it.
// - Owner: the object the handler belongs to. TGR32_History::Clear(Target) drops every handler whose owner is that
//   target, so a handler never outlives the object it calls into. An owner that is a history object must be given
//   as its TGR32_HistoryObject base address (Method() does that), the address Clear(Target) compares with.
// - Id: what makes two registrations "the same handler" so that a step holds it once: the pair (Owner, Id) is the
//   handler's identity, the way a bound method is identified by its object and its code. Method() uses a tag unique
//   to the member function. A handler with a null Id is anonymous: it is never taken for a duplicate.
struct TGR32_HistoryEvent {
    TGR32_HistoryHandler Handler;
    const void* Owner = nullptr;
    const void* Id = nullptr;

    bool IsAssigned() const { return bool(Handler); }
    bool IsSameHandler(const TGR32_HistoryEvent& AOther) const
    {
        return Id != nullptr && Id == AOther.Id && Owner == AOther.Owner;
    }

    // The member function AMethod of AOwner, e.g. TGR32_HistoryEvent::Method<&TPage::HistoryEvent>(this).
    template <auto AMethod, class T>
    static TGR32_HistoryEvent Method(T* AOwner)
    {
        TGR32_HistoryEvent event;
        event.Handler = [AOwner](TGR32_HistoryNote& ANote, TGR32_HistoryObject*& ATarget, TGR32_HistoryNoteMode AMode) {
            (AOwner->*AMethod)(ANote, ATarget, AMode);
        };
        event.Owner = OwnerKey(AOwner);
        event.Id = &FMethodTag<AMethod>;
        return event;
    }

    // The address under which an owner is known.
    template <class T>
    static const void* OwnerKey(const T* AOwner)
    {
        if constexpr (std::is_base_of_v<TGR32_HistoryObject, T>)
            return static_cast<const void*>(static_cast<const TGR32_HistoryObject*>(AOwner));
        else
            return static_cast<const void*>(AOwner);
    }

private:
    // One distinct address per member function.
    template <auto AMethod>
    static constexpr char FMethodTag = 0;
};
