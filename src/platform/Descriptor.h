#pragma once

// A file descriptor that only its owner closes: the database's claims (db/FileClaim), the folders
// and files the program opens by name (FolderFiles).

namespace platform {

// A file descriptor, closed by its destructor.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor();
    Descriptor(Descriptor&& other) noexcept;
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    void close() noexcept;

private:
    int m_fd = -1;
};

} // namespace platform
