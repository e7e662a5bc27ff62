#pragma once

// The simulation module's requests and notifications about this peer's cameras. Requests are posted
// from the game's thread (the controllers) to the engine, and answers and notifications come back
// to the game's handlers on that thread; an event built on the stack stays the caller's, and a
// queued clone belongs to the dispatcher that delivers it.

#include "nimbral/base/NameId.hpp"
#include "nimbral/base/TextUtil.hpp"
#include "nimbral/events/Event.hpp"
#include "nimbral/sonvel/events/InitialiserArguments.hpp"

namespace nimbral::sonvel
{
struct CameraState;
}

// The simulation module's requests and notifications about this peer's camera.
namespace nimbral::sonvel::simulation
{
// The two words that describe a camera's or an object's shape to the simulation module.
struct Shape
{
    U32 first = 0;
    U32 second = 0;
};

// A camera's state as the module reports it, kept word for word.
struct CameraStateBlock
{
    U32 words[12] = {};
};

namespace inEvent
{
// The base of the simulation module's requests.
class Event : public nimbral::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Event, "nimbral::sonvel::simulation::inEvent::Event", nimbral::Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    // The session of the camera a request makes (-1 for the others).
    S32 sessionRefId = -1;
};

class CreateCamera : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(CreateCamera, "nimbral::sonvel::simulation::inEvent::CreateCamera", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, S32 session, const ByteVector& cameraKey, const NameId* shape, S32 handler,
              S32 replyTo, U64 cookie) noexcept
    {
        SetRouting(context, replyTo, cookie);
        sessionRefId = session;
        key = cameraKey;
        shapeId = ValueOf(shape, NameId());
        handlerRefId = handler;
    }
    ByteVector key;
    Shape shape;
    // The handler of the camera's notifications.
    S32 handlerRefId = -1;
    // The camera's shape and name.
    NameId shapeId;
    Vorn::String name;
};

class DeleteCamera : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(DeleteCamera, "nimbral::sonvel::simulation::inEvent::DeleteCamera", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    // The session stays -1.
    void Init(LogContext* context, S32 camera, S32 replyTo, U64 cookie) noexcept
    {
        SetRouting(context, replyTo, cookie);
        cameraRefId = camera;
    }
    S32 cameraRefId = -1;
};

// The receiver of camera states; -1 switches them off.
class SetCameraStateHandler : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(SetCameraStateHandler, "nimbral::sonvel::simulation::inEvent::SetCameraStateHandler",
                         Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, S32 handler, S32 replyTo, U64 cookie) noexcept
    {
        SetRouting(context, replyTo, cookie);
        handlerRefId = handler;
    }
    S32 handlerRefId = -1;
};

class SetObjectShape : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(SetObjectShape, "nimbral::sonvel::simulation::inEvent::SetObjectShape", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    // The session stays -1.
    void Init(LogContext* context, S32 camera, const NameId* kind, const NameId* shape, S32 replyTo,
              U64 cookie) noexcept
    {
        SetRouting(context, replyTo, cookie);
        cameraRefId = camera;
        objectType = ValueOf(kind, NameId());
        shapeId = ValueOf(shape, NameId());
    }
    S32 cameraRefId = -1;
    S32 objectRefId = -1;
    Shape shape;
    // The kind of object and the camera shape to see it with.
    NameId objectType;
    NameId shapeId;
};

// Builds the request and posts it with the result handler and the user value its answer
// carries back; Failed without an engine. -1 switches the camera states off.
EResult PostSetCameraStateHandler(S32 handlerRefId, S32 resultHandlerRefId, U64 userValue) noexcept;
// A camera of the session under its key, seeing with the shape, its notices to the handler.
EResult PostCreateCamera(S32 sessionRefId, const ByteVector& key, const NameId& shapeId, S32 handlerRefId,
                         S32 resultHandlerRefId, U64 userValue) noexcept;
EResult PostDeleteCamera(S32 cameraRefId, S32 resultHandlerRefId, U64 userValue) noexcept;
// The camera shape with which the camera sees objects of the kind.
EResult PostSetObjectShape(S32 cameraRefId, const NameId& objectType, const NameId& shapeId,
                           S32 resultHandlerRefId, U64 userValue) noexcept;
} // namespace inEvent

// The base of the simulation module's answers.
class ResultEvent : public nimbral::ResultEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(ResultEvent, "nimbral::sonvel::simulation::ResultEvent", nimbral::ResultEvent)
    using nimbral::ResultEvent::ResultEvent;
    Event* Clone() const noexcept override { return CloneAs(*this); }
};

namespace resultEvent
{
class CreateCamera : public simulation::ResultEvent
{
public:
    NIMBRAL_DYNAMIC_TYPE(CreateCamera, "nimbral::sonvel::simulation::resultEvent::CreateCamera",
                         simulation::ResultEvent)
    using simulation::ResultEvent::ResultEvent;
    Event* Clone() const noexcept override { return CloneAs(*this); }
    void Init(LogContext* context, const EResult& result, U64 cookie, S32 camera, S32 session,
              const NameId& cameraShape) noexcept
    {
        SetRouting(context, -1, cookie);
        SetResult(result);
        cameraRefId = camera;
        sessionRefId = session;
        shape = cameraShape;
    }
    S32 cameraRefId = -1;
    S32 sessionRefId = -1;
    NameId shape;
};
} // namespace resultEvent

namespace outEvent
{
// The base of the simulation module's notifications.
class Event : public nimbral::Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(Event, "nimbral::sonvel::simulation::outEvent::Event", nimbral::Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
};

// To the game's camera-state handler once its camera is ready.
class CameraReady : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(CameraReady, "nimbral::sonvel::simulation::outEvent::CameraReady", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    S32 sessionRefId = -1;
    S32 simulationId = -1;
};

class CameraState : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(CameraState, "nimbral::sonvel::simulation::outEvent::CameraState", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    ByteVector key;
    CameraStateBlock state;
    S32 sessionRefId = -1;
    // 1 for this peer's camera, 0 for another peer's.
    U8 local = 0;
    Vorn::String name;
};
} // namespace outEvent

namespace outFunc
{
// The base of the simulation module's calls to a camera's handler.
class Function : public nimbral::Function
{
public:
    NIMBRAL_DYNAMIC_TYPE(Function, "nimbral::sonvel::simulation::outFunc::Function", nimbral::Function)
};

class FunctionReturn : public nimbral::FunctionReturn
{
public:
    NIMBRAL_DYNAMIC_TYPE(FunctionReturn, "nimbral::sonvel::simulation::outFunc::FunctionReturn",
                         nimbral::FunctionReturn)
};

// What the camera-state handler writes into: the camera's newest-state record.
class WriteCameraStateReturn : public FunctionReturn
{
public:
    NIMBRAL_DYNAMIC_TYPE(WriteCameraStateReturn,
                         "nimbral::sonvel::simulation::outFunc::WriteCameraStateReturn", FunctionReturn)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    sonvel::CameraState* state = nullptr;
};

// Called on the game's camera-state handler, which fills the return's state before it returns.
class WriteCameraState : public Function
{
public:
    NIMBRAL_DYNAMIC_TYPE(WriteCameraState, "nimbral::sonvel::simulation::outFunc::WriteCameraState", Function)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    S32 simulationId = -1;
    S32 sessionRefId = -1;
    // The return the call travels with (null when the caller gives none).
    WriteCameraStateReturn* output = nullptr;
};
} // namespace outFunc
} // namespace nimbral::sonvel::simulation
