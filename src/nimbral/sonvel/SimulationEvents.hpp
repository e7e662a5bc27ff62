#pragma once

#include "nimbral/base/NameId.hpp"
#include "nimbral/base/TextUtil.hpp"
#include "nimbral/events/Event.hpp"

namespace nimbral
{
class BitStream;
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

// What the module asks a camera's handler for each time it weighs objects.
struct SimulationInfo
{
    F32 orientation[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    F32 position[3] = {0.0f, 0.0f, 0.0f};
    F32 secondPosition[3] = {0.0f, 0.0f, 0.0f};
    Shape shape;
    U8 valid = 0;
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
    S32 cameraRefId = -1;
};

// The receiver of camera states; -1 switches them off.
class SetCameraStateHandler : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(SetCameraStateHandler, "nimbral::sonvel::simulation::inEvent::SetCameraStateHandler",
                         Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    S32 handlerRefId = -1;
};

class SetObjectShape : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(SetObjectShape, "nimbral::sonvel::simulation::inEvent::SetObjectShape", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    S32 cameraRefId = -1;
    S32 objectRefId = -1;
    Shape shape;
    // The kind of object and the camera shape to see it with.
    NameId objectType;
    NameId shapeId;
};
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

class CameraCreated : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(CameraCreated, "nimbral::sonvel::simulation::outEvent::CameraCreated", Event)
    nimbral::Event* Clone() const noexcept override { return CloneAs(*this); }
    S32 cameraRefId = -1;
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

// A synchronous call: the handler fills the record before the call returns.
class WriteSimulationInfo : public Event
{
public:
    NIMBRAL_DYNAMIC_TYPE(WriteSimulationInfo, "nimbral::sonvel::simulation::outFunc::WriteSimulationInfo",
                         Event)
    Event* Clone() const noexcept override { return CloneAs(*this); }
    S32 cameraRefId = -1;
    SimulationInfo info;
    BitStream* stream = nullptr;
};
} // namespace outFunc
} // namespace nimbral::sonvel::simulation
