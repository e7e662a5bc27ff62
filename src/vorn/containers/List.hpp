#pragma once

// The doubly linked list of the library. It owns its nodes and the values copied into them, taking
// and releasing each node through its allocator (not owned) and the memory manager. Not locked: one
// thread at a time uses a list (the owner's, or the holder of the owner's lock), and its iterators
// stay valid until their node is erased.

#include "vorn/memory/Allocation.hpp"

#include <new>
#include <utility>

namespace Vorn
{
// A doubly linked list that allocates its own nodes. It is circular through an embedded sentinel,
// which is the end position. A failed node allocation leaves the list unchanged.
template <class T>
class List
{
    struct Link
    {
        Link* previous;
        Link* next;
    };
    struct Node : Link
    {
        T value;
    };

public:
    class Iterator
    {
    public:
        Iterator() noexcept = default;
        explicit Iterator(Link* link) noexcept : mLink(link) {}
        T& operator*() const noexcept { return static_cast<Node*>(mLink)->value; }
        T* operator->() const noexcept { return &static_cast<Node*>(mLink)->value; }
        Iterator& operator++() noexcept
        {
            mLink = mLink->next;
            return *this;
        }
        Iterator& operator--() noexcept
        {
            mLink = mLink->previous;
            return *this;
        }
        bool operator==(const Iterator& other) const noexcept { return mLink == other.mLink; }
        bool operator!=(const Iterator& other) const noexcept { return mLink != other.mLink; }

    private:
        friend class List;
        Link* mLink = nullptr;
    };

    List() noexcept { Reset(); }
    explicit List(Allocator* allocator, bool ownsMemory = true) noexcept : mHandle(allocator, ownsMemory)
    {
        Reset();
    }
    List(const List& other) noexcept : mHandle(other.mHandle)
    {
        Reset();
        Assign(other);
    }
    ~List() { Clear(); }
    List& operator=(const List& other) noexcept
    {
        Assign(other);
        return *this;
    }

    void Clear() noexcept
    {
        Link* link = mSentinel.next;
        while (link != &mSentinel)
        {
            Link* next = link->next;
            FreeNode(static_cast<Node*>(link));
            link = next;
        }
        Reset();
    }

    // Links a copy of the value before the position; the end position when the allocation failed.
    Iterator Insert(Iterator position, const T& value) noexcept
    {
        void* block = mHandle.AllocateBytes(sizeof(Node));
        if (!block)
            return End();
        Node* node = static_cast<Node*>(block);
        new (&node->value) T(value);
        Link* at = position.mLink;
        node->previous = at->previous;
        node->next = at;
        at->previous->next = node;
        at->previous = node;
        ++mCount;
        return Iterator(node);
    }
    bool PushBack(const T& value) noexcept { return Insert(End(), value) != End(); }
    bool PushFront(const T& value) noexcept { return Insert(Begin(), value) != End(); }

    Iterator Erase(Iterator position) noexcept
    {
        Link* link = position.mLink;
        Link* next = link->next;
        link->previous->next = next;
        next->previous = link->previous;
        FreeNode(static_cast<Node*>(link));
        --mCount;
        return Iterator(next);
    }
    bool PopBack() noexcept
    {
        if (mCount == 0)
            return false;
        Erase(Iterator(mSentinel.previous));
        return true;
    }
    bool PopFront() noexcept
    {
        if (mCount == 0)
            return false;
        Erase(Begin());
        return true;
    }

    Iterator Find(Iterator first, Iterator last, const T& value) const noexcept
    {
        for (; first != last; ++first)
        {
            if (*first == value)
                return first;
        }
        return last;
    }

    // Appends copies of the value, or erases from the end, until the count is n.
    bool Resize(U32 n, const T& value) noexcept
    {
        while (mCount > n)
            PopBack();
        while (mCount < n)
        {
            if (!PushBack(value))
                return false;
        }
        return true;
    }

    // Reuses the nodes it has: resizes to the source's count, then overwrites the values in order.
    bool Assign(const List& source) noexcept
    {
        if (&source == this)
            return true;
        if (source.mCount == 0)
        {
            Clear();
            return true;
        }
        if (!Resize(source.mCount, static_cast<const Node*>(source.mSentinel.next)->value))
            return false;
        const Link* from = source.mSentinel.next;
        for (Link* to = mSentinel.next; to != &mSentinel; to = to->next, from = from->next)
            static_cast<Node*>(to)->value = static_cast<const Node*>(from)->value;
        return true;
    }

    // Exchanges the whole contents of two lists that share an allocator.
    void Swap(List& other) noexcept
    {
        std::swap(mSentinel, other.mSentinel);
        std::swap(mCount, other.mCount);
        Relink();
        other.Relink();
    }

    Iterator Begin() const noexcept { return Iterator(mSentinel.next); }
    Iterator End() const noexcept { return Iterator(const_cast<Link*>(&mSentinel)); }
    Iterator begin() const noexcept { return Begin(); }
    Iterator end() const noexcept { return End(); }
    T& Front() noexcept { return *Begin(); }
    T& Back() noexcept { return *Iterator(mSentinel.previous); }
    U32 Count() const noexcept { return mCount; }
    bool IsEmpty() const noexcept { return mCount == 0; }

private:
    void Reset() noexcept
    {
        mSentinel.previous = &mSentinel;
        mSentinel.next = &mSentinel;
        mCount = 0;
    }

    // After the sentinel moved: its neighbours point back at it, or it links to itself when empty.
    void Relink() noexcept
    {
        if (mCount == 0)
            Reset();
        else
        {
            mSentinel.next->previous = &mSentinel;
            mSentinel.previous->next = &mSentinel;
        }
    }

    void FreeNode(Node* node) noexcept
    {
        node->value.~T();
        mHandle.Deallocate(node);
    }

    AllocatorHandle mHandle;
    Link mSentinel;
    U32 mCount = 0;
};

// A doubly linked list whose links live in the elements (members named by the list type); it never
// allocates or frees. An element is in at most one list per link pair; its links are null while it
// is in none.
template <class T, T* T::*Next = &T::next, T* T::*Previous = &T::previous>
class IntrusiveList
{
public:
    void PushBack(T* element) noexcept
    {
        if (mLast)
            InsertAfter(mLast, element);
        else
            mFirst = mLast = element;
    }
    void PushFront(T* element) noexcept
    {
        if (mFirst)
            InsertBefore(mFirst, element);
        else
            mFirst = mLast = element;
    }
    void InsertAfter(T* position, T* element) noexcept
    {
        element->*Previous = position;
        element->*Next = position->*Next;
        position->*Next = element;
        if (element->*Next)
            (element->*Next)->*Previous = element;
        else
            mLast = element;
    }
    void InsertBefore(T* position, T* element) noexcept
    {
        element->*Next = position;
        element->*Previous = position->*Previous;
        position->*Previous = element;
        if (element->*Previous)
            (element->*Previous)->*Next = element;
        else
            mFirst = element;
    }
    void Unlink(T* element) noexcept
    {
        if (element->*Previous)
            (element->*Previous)->*Next = element->*Next;
        else if (element == mFirst)
            mFirst = element->*Next;
        if (element->*Next)
            (element->*Next)->*Previous = element->*Previous;
        else if (element == mLast)
            mLast = element->*Previous;
        element->*Next = nullptr;
        element->*Previous = nullptr;
    }
    T* PopFront() noexcept
    {
        T* element = mFirst;
        if (element)
            Unlink(element);
        return element;
    }
    void Clear() noexcept
    {
        while (mFirst)
            PopFront();
    }
    bool Contains(const T* element) const noexcept
    {
        for (const T* e = mFirst; e; e = e->*Next)
        {
            if (e == element)
                return true;
        }
        return false;
    }
    T* First() const noexcept { return mFirst; }
    T* Last() const noexcept { return mLast; }
    bool IsEmpty() const noexcept { return mFirst == nullptr; }

private:
    T* mFirst = nullptr;
    T* mLast = nullptr;
};

// A singly linked list through a link member of the elements; never allocates.
template <class T, T* T::*Next = &T::next>
class SList
{
public:
    // The element's link must be null.
    void PushBack(T* element) noexcept
    {
        if (mLast)
            mLast->*Next = element;
        else
            mFirst = element;
        mLast = element;
    }
    T* PopFront() noexcept
    {
        T* element = mFirst;
        if (!element)
            return nullptr;
        mFirst = element->*Next;
        if (!mFirst)
            mLast = nullptr;
        element->*Next = nullptr;
        return element;
    }
    T* First() const noexcept { return mFirst; }
    T* Last() const noexcept { return mLast; }
    bool IsEmpty() const noexcept { return mFirst == nullptr; }

private:
    T* mFirst = nullptr;
    T* mLast = nullptr;
};

// A link member that keeps its list whole when the element holding it is copied: the copy takes the
// source's place. Its back pointer names the field that points at it (the previous link's next, or
// the list's head).
template <class T>
class ListLink
{
public:
    ListLink(const T& value, ListLink* following, ListLink** place) noexcept
        : mNext(following), mBack(place), mValue(value)
    {
        if (following)
            following->mBack = &mNext;
        *place = this;
    }
    ListLink(const ListLink& source) noexcept
        : mNext(source.mNext), mBack(source.mBack), mValue(source.mValue)
    {
        if (mNext)
            mNext->mBack = &mNext;
        if (mBack)
            *mBack = this;
    }
    ListLink& operator=(const ListLink&) = delete;
    ~ListLink() = default;

    // Takes the link out of its list.
    void Unlink() noexcept
    {
        if (mBack)
            *mBack = mNext;
        if (mNext)
            mNext->mBack = mBack;
        mNext = nullptr;
        mBack = nullptr;
    }

    ListLink* Next() const noexcept { return mNext; }
    T& Value() noexcept { return mValue; }
    const T& Value() const noexcept { return mValue; }

private:
    ListLink* mNext;
    ListLink** mBack;
    T mValue;
};
} // namespace Vorn
