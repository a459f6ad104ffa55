/*
 * Getters over the stored record that remove only leading and trailing spaces on each call,
 * leaving the record itself untrimmed for record().
 */
#include "TagInfo.h"

#include "TextUtil.h"

QString TagFields::Title() const { return trimSpaces(m_tag.Title); }
QString TagFields::Artist() const { return trimSpaces(m_tag.Artist); }
QString TagFields::Genre() const { return trimSpaces(m_tag.Genre); }
QString TagFields::Album() const { return trimSpaces(m_tag.Album); }
QString TagFields::Year() const { return trimSpaces(m_tag.Year); }
QString TagFields::Comment() const { return trimSpaces(m_tag.Comment); }
