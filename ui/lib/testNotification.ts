// "Send test" of the General settings: one notification through the shell, whatever the
// notifications setting and the quiet hours say.
import { errorText } from "./concurrency";
import { notification } from "./shellPlugins";
import { toast } from "./toast";

export async function sendTestNotification(): Promise<void> {
  try {
    let granted = await notification.isPermissionGranted();
    if (!granted) granted = (await notification.requestPermission()) === "granted";
    if (!granted) {
      toast.error("Notifications permission denied");
      return;
    }
    await notification.sendNotification({
      title: "Ostrel",
      body: "Test notification — toasts are working.",
    });
  } catch (error) {
    toast.error(`Test failed: ${errorText(error)}`);
  }
}
