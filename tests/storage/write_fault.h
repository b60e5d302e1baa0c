#pragma once
// A storage fault injector: while an object lives, every SQLite file opened
// goes through a layer over the system's that can fail one chosen write.

namespace storagetest {

class WriteFault {
public:
    WriteFault();
    ~WriteFault();
    WriteFault(const WriteFault&) = delete;
    WriteFault& operator=(const WriteFault&) = delete;

    // The write after the next `n` ones fails once with an I/O error; -1 never.
    void failAfter(int n);
    // Whether the chosen write has come (and failed).
    bool struck() const;
};

} // namespace storagetest
