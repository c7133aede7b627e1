#pragma once

// Makes the thread starts of this test program fail as they do at the system's thread limit
// (pthread_create answers EAGAIN) while the object lives: every start from the first-th on,
// counted from 1, or only that one; first 0 refuses none and only counts. The program's own
// pthread_create stands in front of the C library's (and of a sanitizer's) and passes every
// other start on. One object at a time.
class ThreadStartRefusal
{
public:
    enum class Which { FromThere, OnlyThat };

    explicit ThreadStartRefusal(int first = 1, Which which = Which::FromThere);
    ~ThreadStartRefusal();
    ThreadStartRefusal(const ThreadStartRefusal&) = delete;
    ThreadStartRefusal& operator=(const ThreadStartRefusal&) = delete;

    // The starts asked for since the object was made, refused or not.
    int Asked() const;
    int Refused() const;
};
