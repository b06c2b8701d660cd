// PSingleton.h - registration of the engine's singletons.
//
// The constructor stores the object in its class's global pointer and the destructor clears it,
// so a test can build and tear down each singleton; code that may run without one checks
// GetInstance() for null.
#pragma once

template <class T>
class CPSingleton {
public:
    static T* GetInstance() { return static_cast<T*>(s_instance); }

protected:
    // The base pointer is stored: the derived object is not built yet when this runs.
    CPSingleton() { s_instance = this; }
    ~CPSingleton()
    {
        if (s_instance == this)
            s_instance = nullptr;
    }
    CPSingleton(const CPSingleton&) = delete;
    CPSingleton& operator=(const CPSingleton&) = delete;

private:
    static inline CPSingleton* s_instance = nullptr;
};
