#pragma once

// A short, stable digest of a settings record, so that a printout, a file and a recorder can be
// matched at a glance: the first 16 hex digits of the record's SHA-256 in four groups of four
// joined by hyphens ("3F2A-9C01-77BE-0D12").

#include "core/record/SettingImage.h"

#include <QByteArrayView>
#include <QString>

QString settingsFingerprint(const SettingImage& image);

// The same of a record given as its bytes.
QString settingsFingerprint(QByteArrayView recordBytes);
