// Browser: the VRML browser as a script sees it. Its natives are the system's own: they run with the class's
// monitor held and raise the exceptions of the browser's failures in the script.
package vrml;

import vrml.node.Node;

public class Browser {
    static final Browser theBrowser = new Browser();

    protected Browser() {
    }

    public String getName() {
        return "NIVREL";
    }

    public String getVersion() {
        return "1.0";
    }

    public static native float getCurrentSpeed();

    public static native float getCurrentFrameRate();

    public static native String getWorldURL();

    public static native void replaceWorld(BaseNode[] nodes) throws InvalidVRMLSyntaxException;

    public static native Node[] createVrmlFromString(String vrml) throws InvalidVRMLSyntaxException;

    public static native void createVrmlFromURL(String[] url, BaseNode node, String event)
            throws InvalidVRMLSyntaxException;

    public static native void addRoute(BaseNode fromNode, String fromEventOut, BaseNode toNode, String toEventIn)
            throws InvalidRouteException;

    public static native void deleteRoute(BaseNode fromNode, String fromEventOut, BaseNode toNode,
            String toEventIn) throws InvalidRouteException;

    public static native void loadURL(String[] url, String[] parameter) throws InvalidVRMLSyntaxException;

    public static native void setDescription(String description);

    public static native void initCppSide(Object monitor);

    public static native void debugPrintString(String text);

    public static native String getNodeType(BaseNode node);

    // A writable field of the node's event of that name, whatever the event's kind.
    public static native Field getField(BaseNode node, String name);

    public static native void getFieldValueSFBool(Field field);

    public static native void setFieldValueSFBool(Field field);

    public static native void getFieldValueSFColor(Field field);

    public static native void setFieldValueSFColor(Field field);

    public static native void getFieldValueMFColor(Field field);

    public static native void setFieldValueMFColor(Field field);

    public static native void getFieldValueSFFloat(Field field);

    public static native void setFieldValueSFFloat(Field field);

    public static native void getFieldValueMFFloat(Field field);

    public static native void setFieldValueMFFloat(Field field);

    public static native void getFieldValueSFImage(Field field);

    public static native void setFieldValueSFImage(Field field);

    public static native void getFieldValueSFInt32(Field field);

    public static native void setFieldValueSFInt32(Field field);

    public static native void getFieldValueMFInt32(Field field);

    public static native void setFieldValueMFInt32(Field field);

    public static native void getFieldValueSFNode(Field field);

    public static native void setFieldValueSFNode(Field field);

    public static native void getFieldValueMFNode(Field field);

    public static native void setFieldValueMFNode(Field field);

    public static native void getFieldValueSFRotation(Field field);

    public static native void setFieldValueSFRotation(Field field);

    public static native void getFieldValueMFRotation(Field field);

    public static native void setFieldValueMFRotation(Field field);

    public static native void getFieldValueSFString(Field field);

    public static native void setFieldValueSFString(Field field);

    public static native void getFieldValueMFString(Field field);

    public static native void setFieldValueMFString(Field field);

    public static native void getFieldValueSFTime(Field field);

    public static native void setFieldValueSFTime(Field field);

    public static native void getFieldValueMFTime(Field field);

    public static native void setFieldValueMFTime(Field field);

    public static native void getFieldValueSFVec2f(Field field);

    public static native void setFieldValueSFVec2f(Field field);

    public static native void getFieldValueMFVec2f(Field field);

    public static native void setFieldValueMFVec2f(Field field);

    public static native void getFieldValueSFVec3f(Field field);

    public static native void setFieldValueSFVec3f(Field field);

    public static native void getFieldValueMFVec3f(Field field);

    public static native void setFieldValueMFVec3f(Field field);

    public String toString() {
        return getName() + " " + getVersion();
    }
}
