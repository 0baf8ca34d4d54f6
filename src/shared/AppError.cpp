#include "AppError.h"

TAppError::TAppError(const QString &message)
    : std::runtime_error(message.toStdString()), fMessage(message)
{
}

QString ErrorText(const std::exception &e)
{
    if (const auto *app = dynamic_cast<const TAppError *>(&e))
        return app->Message();
    return QString::fromLocal8Bit(e.what());
}
