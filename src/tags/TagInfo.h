#pragma once

#include <QString>

// The tag record shared by the tag readers and the file-name parser.
// An empty field stands for a missing one; fields are stored exactly as read
// (the readers' getters trim spaces, the record itself never does).
struct TagInfo
{
    QString Title;
    QString Artist;
    QString Album;
    QString Comment;
    QString Year;
    QString Genre;

    bool operator==(const TagInfo &) const = default;
};

// The field getters both tag readers offer: each returns the stored field
// with spaces (and only spaces) removed at both ends.
class TagFields
{
public:
    QString Title() const;
    QString Artist() const;
    QString Genre() const;
    QString Album() const;
    QString Year() const;
    QString Comment() const;

    // The record as stored, untrimmed.
    const TagInfo &record() const { return m_tag; }

protected:
    TagInfo m_tag;
};
