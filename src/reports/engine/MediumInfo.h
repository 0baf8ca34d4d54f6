#pragma once

#include <QString>
#include <QStringList>

class TDiskLabelList;

// The medium information text: every label of the printer with its ranges and turnovers.
void MediumInfoReport(QStringList &lines, const TDiskLabelList &labels, const QString &device,
                      const QString &medium);
