/*
 * Assembles the real machine-facing dependencies the application model runs on, including a
 * launcher Java probe that repeats its check against its own captured environment every time it is
 * called.
 */
#include "app/AppSeams.h"

#include "platform/FileOperations.h"
#include "technic/LauncherJavaReadiness.h"

namespace orvane {

AppSeams AppSeams::system()
{
    AppEnvironment environment = AppEnvironment::current();
    // The probe is built here, before `environment` is moved into the result below, and takes its
    // own copy of it through the by-value parameter.
    LauncherJavaProbe probe = launcherJavaCheck(environment);
    return AppSeams{
        std::move(environment),
        RememberedSettings::system(),
        BundleInfo::current(),
        std::move(probe),
        ReleaseFetcher::network(),
        std::make_shared<DisplaySnapshot>(),
        defaultReleaseHost(),
        ProcessTable::system(),
    };
}

LauncherJavaProbe AppSeams::launcherJavaCheck(AppEnvironment environment)
{
    return [environment = std::move(environment)] {
        return LauncherJavaReadiness::check(environment.environment, environment.jvmRoot, environment.hostArchitecture,
                                            *FileOperations::system())
            .isReady();
    };
}

QString AppSeams::defaultReleaseHost()
{
    return QStringLiteral(ORVANE_RELEASE_HOST);
}

} // namespace orvane
