#pragma once

#include <memory>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

// A reference to an object kept in a history value, typed so that a handler can only get the object back as the
// type it was stored as. Two flavours:
// - Of(T*): non-owning; the object's owner keeps it alive (and takes it out of the history when it dies).
// - Owned(shared_ptr<T>): the value shares ownership, so an object that only a step refers to (a snapshot, a list of
//   reserved items) lives exactly as long as the step, or as any copy of the value a handler took.
// References compare equal when they point at the same object, whatever their flavour.
class TGR32_HistoryRef
{
public:
    TGR32_HistoryRef() = default;

    template <class T>
    static TGR32_HistoryRef Of(T* AObject)
    {
        using TPlain = std::remove_cv_t<T>;
        TGR32_HistoryRef ref;
        if (AObject) {
            ref.FObject = const_cast<TPlain*>(AObject);
            ref.FType = typeid(TPlain);
        }
        return ref;
    }

    template <class T>
    static TGR32_HistoryRef Owned(std::shared_ptr<T> AObject)
    {
        using TPlain = std::remove_cv_t<T>;
        TGR32_HistoryRef ref;
        if (AObject) {
            ref.FObject = const_cast<TPlain*>(AObject.get());
            ref.FType = typeid(TPlain);
            ref.FOwner = std::const_pointer_cast<TPlain>(std::move(AObject));
        }
        return ref;
    }

    // The object when it was stored as exactly T (cv-qualifiers aside), otherwise null.
    template <class T>
    T* As() const
    {
        using TPlain = std::remove_cv_t<T>;
        if (!FObject || FType != std::type_index(typeid(TPlain)))
            return nullptr;
        return static_cast<TPlain*>(FObject);
    }

    bool IsNull() const { return FObject == nullptr; }
    bool IsOwned() const { return FOwner != nullptr; }
    const void* Get() const { return FObject; }
    std::type_index Type() const { return FType; }

    friend bool operator==(const TGR32_HistoryRef& ALeft, const TGR32_HistoryRef& ARight)
    {
        return ALeft.FObject == ARight.FObject;
    }

private:
    void* FObject = nullptr;
    std::type_index FType = typeid(void);
    std::shared_ptr<void> FOwner;
};
