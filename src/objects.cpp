// The object pool.
#include "objects.h"

#include <cstdio>
#include <new>

#include "messages.h"

// The live count: the number of records in ObjectList, kept by the pool so
// that the field limit costs nothing to look up. Every record NewObject hands
// out goes into ObjectList, FreeObject takes one back, and each place that
// empties ObjectList sets it to 0.
static int LiveObjects = 0;

int LiveObjectCount() { return LiveObjects; }

void FreeObject(ObjectStruct* Object) {
    Object->Next = FreeList;
    FreeList = Object;
    LiveObjects -= 1;
}

void EmptyObjectList() {
    ObjectList = nullptr;
    LiveObjects = 0;
}

void AdoptObjectList(ObjectStruct* List) {
    ObjectList = List;
    LiveObjects = SizeOfList(List);
}

ObjectStruct* NewObject(const ObjectStruct* Like) {
    ObjectStruct* Record = FreeList;
    if (Record != nullptr) {
        FreeList = Record->Next;
    } else {
        Record = new (std::nothrow) ObjectStruct;
        if (Record == nullptr) FatalError("Memory allocation failure");
    }
    *Record = *Like;
    ClearControlsAndHistory(Record);
    Record->Next = nullptr;
    Record->AuxNext = nullptr;
    LiveObjects += 1;
    return Record;
}

void ClearControls(ObjectStruct* Object) {
    Object->Fire = 0;
    Object->RotateCCW = 0;
    Object->RotateCW = 0;
    Object->Shield = 0;
    Object->Thrust = 0;
}

void ClearControlsAndHistory(ObjectStruct* Object) {
    ClearControls(Object);
    Object->ShieldLastCycle = 0;
    Object->ThrustLastCycle = 0;
}

void ReturnAllObjects() {
    LiveObjects = 0;
    if (ObjectList == nullptr) return;
    ObjectStruct* Last = ObjectList;
    while (Last->Next != nullptr) Last = Last->Next;
    Last->Next = FreeList;
    FreeList = ObjectList;
    ObjectList = nullptr;
}

static void ReleaseRecords(ObjectStruct* List) {
    while (List != nullptr) {
        ObjectStruct* Next = List->Next;
        delete List;
        List = Next;
    }
}

void ReleaseAllObjects() {
    ReleaseRecords(ObjectList);
    ReleaseRecords(FreeList);
    ObjectList = nullptr;
    FreeList = nullptr;
    LiveObjects = 0;
}

int SizeOfList(const ObjectStruct* List) {
    int Count = 0;
    for (; List != nullptr; List = List->Next) ++Count;
    return Count;
}

void PrintObjectList(const char* Title) {
    if (EnableLogFile == 0 || LogFile == nullptr) return;
    std::fprintf(LogFile, "%s", Title);
    for (const ObjectStruct* Object = ObjectList; Object != nullptr; Object = Object->Next)
        std::fprintf(LogFile, "%s ", ObjNames[Object->Kind]);
    std::fprintf(LogFile, "\n");
}
